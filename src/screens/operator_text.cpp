#include "screens/operator_text.h"

#include "platform/cp949.h"

namespace kelmar {

bool fitsCodePage949(const std::string& utf8, int maxBytes) {
    const std::string bytes = utf8ToCp949(utf8);
    // A character the code page lacks comes back as "?", so the round trip differs.
    if (cp949ToUtf8(bytes) != utf8) return false;
    return maxBytes <= 0 || static_cast<int>(bytes.size()) <= maxBytes;
}

}  // namespace kelmar
