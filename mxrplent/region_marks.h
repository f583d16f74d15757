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

// The lead byte of all six in UTF-8.
inline constexpr unsigned char region_mark_lead = 0xC0 | start_text_delimiter >> 6;
static_assert((start_text_delimiter | end_text_delimiter | start_math_delimiter |
               end_math_delimiter | start_text_math_delimiter | end_text_math_delimiter) < 0xC0 &&
                  (start_text_delimiter & end_text_delimiter & start_math_delimiter &
                   end_math_delimiter & start_text_math_delimiter & end_text_math_delimiter) >= 0x80,
              "the region marks have more than one lead byte");
