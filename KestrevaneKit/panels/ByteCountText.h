#pragma once
// Sizes as the panels show them, in the file manager's style: decimal units (1 KB = 1,000
// bytes), the largest unit whose value is at least 1, whole numbers for bytes and KB, one decimal
// for MB, two for GB and TB, trailing zeros dropped, the locale's decimal separator.
#include <QString>

namespace kestrevane {

// "Zero KB", "1 byte", "999 bytes", "12 KB", "1.5 MB", "494.38 GB", "2 TB". A negative or
// non-finite count counts as 0.
QString byteCountText(double bytes);

// A size in GB (10^9 bytes) as the whole number of bytes it holds, through byteCountText;
// "—" when it is negative, infinite or not a number.
QString gigabytesText(double gigabytes);

} // namespace kestrevane
