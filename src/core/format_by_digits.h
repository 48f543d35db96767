#pragma once
// The number patterns without the shortcut `formatNumber`, `roundWith` and
// `formatGeneral` take for the common values: every value through its shortest decimal
// text, rounded digit by digit. The shortcut must give the same text for every value;
// the tests and the format benchmark compare the two. Nothing else calls this.
#include <string>
#include <string_view>

namespace kelmar {

/// `formatNumber` by the digits alone.
std::string formatNumberByDigits(double value, std::string_view pattern);

}  // namespace kelmar
