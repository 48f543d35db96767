/*
 * Maps each command to the caption its label shows and back, using one caption table indexed by
 * the command's value.
 */
#include "core/views.h"

namespace kelmar {

namespace {

// The entries must stay in the order of the Command enum, because a caption's index is its
// command's value.
constexpr const char* kCaptions[kCommandCount] = {
    "계량시작", "방출시작", " 자동 반자동", "AUTO ZERO", "연속작업", "ZERO", " ZERO RESET",
    "ALARM GO", "A' GO RESET", "BZ. RESET", "출하벨 A/M", "출하지령",
};

}  // namespace

const char* commandCaption(Command command) { return kCaptions[static_cast<int>(command)]; }

std::optional<Command> commandOfCaption(std::string_view caption) {
    for (int i = 0; i < kCommandCount; ++i) {
        if (caption == kCaptions[i]) return static_cast<Command>(i);
    }
    return std::nullopt;
}

}  // namespace kelmar
