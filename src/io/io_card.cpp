#include "io/io_card.h"

#include "platform/diag_log.h"

namespace kelmar {

namespace {
// A broken card fails every scan; the log keeps the first few, not thousands a minute.
constexpr int kMaxReportedFailures = 20;
}  // namespace

void CardAccess::initialize() {
    if (!enabled()) return;
    const Status s = card_->initialize();
    if (!s.ok()) diag().write("io", "card initialisation failed: " + s.error().message);
}

// The card reports its own link failures, once per loss and once per recovery; every
// scan of an outage would otherwise fill the log.
bool CardAccess::beginScan() {
    if (!enabled()) return false;
    return card_->beginScan().ok() && card_->linkUp();
}

void CardAccess::endScan() {
    if (enabled()) (void)card_->endScan();
}

void CardAccess::writeByte(int offset, int value, int mode) {
    if (!enabled()) return;
    const Status s = card_->writeByte(offset, value & 0xFF, mode);
    if (!s.ok() && reportedFailures_ < kMaxReportedFailures) {
        ++reportedFailures_;
        diag().write("io", "write to offset " + std::to_string(offset) + " failed: " + s.error().message);
    }
}

std::optional<int> CardAccess::readByte(int offset, int mode) {
    if (!enabled()) return std::nullopt;
    Result<int> r = card_->readByte(offset, mode);
    if (!r.ok()) {
        if (reportedFailures_ < kMaxReportedFailures) {
            ++reportedFailures_;
            diag().write("io", "read of offset " + std::to_string(offset) + " failed: " + r.error().message);
        }
        return std::nullopt;
    }
    return r.value() & 0xFF;
}

int CardAccess::readAdc(int offset, int mode) {
    if (!enabled()) return 0;
    Result<int> r = card_->readAdc(offset, mode);
    if (!r.ok()) {
        if (reportedFailures_ < kMaxReportedFailures) {
            ++reportedFailures_;
            diag().write("io", "analogue read of offset " + std::to_string(offset) + " failed: " + r.error().message);
        }
        return 0;
    }
    return r.value() & 0x0FFF;
}

}  // namespace kelmar
