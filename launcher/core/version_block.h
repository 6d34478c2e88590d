// version_block.h: the launcher's version block (ProductVersion "1.000",
// PrivateBuild "00005"), fixed by the build (QMT_PRODUCT_VERSION,
// QMT_PRIVATE_BUILD). The data version check compares the settings record
// with these values through the library's version_no / private_no.
#pragma once

namespace launcher {

inline constexpr const char* kProductVersion = QMT_PRODUCT_VERSION;
inline constexpr const char* kPrivateBuild = QMT_PRIVATE_BUILD;

// Copies the version block into version_no and private_no (what reading the
// program file's version block did).
void loadVersionBlock();

}  // namespace launcher
