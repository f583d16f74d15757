// The six C1 control characters that mark regions in the replacer's
// input, each two bytes of UTF-8 (C2 xx). Everything that writes or reads
// them takes them from here.
#pragma once

inline constexpr int start_text_delimiter = 0x98;
inline constexpr int end_text_delimiter = 0x9C;
inline constexpr int start_math_delimiter = 0x96;
inline constexpr int end_math_delimiter = 0x97;
inline constexpr int start_text_math_delimiter = 0x86;
inline constexpr int end_text_math_delimiter = 0x87;
