// The processor features that Highway compiles its targets with, by the
// names that each target's HWY_TARGET_STR gives them, and how this
// processor and its system are asked for each. A target's needs are read
// from Highway's own string when the copier is compiled, and a name that
// is not here stops the build.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#if defined(__x86_64__) || defined(__i386__)
// The C library's header is C, and its _Bool is no type to clang's C++.
#ifdef __clang__
#define _Bool bool
#include <sys/platform/x86.h>
#undef _Bool
#else
#include <sys/platform/x86.h>
#endif
#elif defined(__aarch64__) && defined(__linux__)
#include <asm/hwcap.h>
#endif

#if defined(__x86_64__) || defined(__i386__)
// The C library has asked the processor already, and knows which
// registers the system saves; asking again costs a trap to the
// hypervisor per CPUID on a virtual machine (about 5 us each here).
struct cpu_feature {
  std::string_view name;
  unsigned index;  // the C library's, for CPU_FEATURE_ACTIVE
};

inline constexpr cpu_feature cpu_features[] = {
    {"sse2", x86_cpu_SSE2},
    {"ssse3", x86_cpu_SSSE3},
    {"sse4.1", x86_cpu_SSE4_1},
    {"sse4.2", x86_cpu_SSE4_2},
    {"pclmul", x86_cpu_PCLMULQDQ},
    {"aes", x86_cpu_AES},
    {"avx", x86_cpu_AVX},
    {"avx2", x86_cpu_AVX2},
    {"bmi", x86_cpu_BMI1},
    {"bmi2", x86_cpu_BMI2},
    {"fma", x86_cpu_FMA},
    {"f16c", x86_cpu_F16C},
    {"avx512f", x86_cpu_AVX512F},
    {"avx512vl", x86_cpu_AVX512VL},
    {"avx512dq", x86_cpu_AVX512DQ},
    {"avx512bw", x86_cpu_AVX512BW},
    {"vpclmulqdq", x86_cpu_VPCLMULQDQ},
    {"avx512vbmi", x86_cpu_AVX512_VBMI},
    {"avx512vbmi2", x86_cpu_AVX512_VBMI2},
    {"vaes", x86_cpu_VAES},
    // Highway 1.0.3 compiles AVX3_DL for AVX-VNNI, but its own check asks
    // for AVX-512 VNNI, as later Highway names it. The copier computes no
    // dot products, so the compiler has no use for either.
    {"avxvnni", x86_cpu_AVX512_VNNI},
    {"avx512bitalg", x86_cpu_AVX512_BITALG},
    {"avx512vpopcntdq", x86_cpu_AVX512_VPOPCNTDQ},
};
#elif defined(__aarch64__) && defined(__linux__)
// The bits that the system gives in its auxiliary vector.
struct cpu_feature {
  std::string_view name;
  unsigned long hwcap;   // all of them set in AT_HWCAP
  unsigned long hwcap2;  // and in AT_HWCAP2
};

inline constexpr cpu_feature cpu_features[] = {
    // The compiler may also use SHA-2 here, which the copier does not
    // compute; Highway's own check asks for AES alone.
    {"+crypto", HWCAP_ASIMD | HWCAP_AES, 0},
    {"+sve", HWCAP_SVE, 0},
    {"+sve2-aes", HWCAP_SVE, HWCAP2_SVE2 | HWCAP2_SVEAES},
};
#else
struct cpu_feature {
  std::string_view name;
};
inline constexpr cpu_feature cpu_features[] = {{""}};
#endif

inline constexpr size_t cpu_feature_count = sizeof cpu_features / sizeof cpu_features[0];

// A set of the features above, one bit each by their place in the list.
struct feature_set {
  uint64_t bits = 0;
  bool all_known = true;  // every name was found in the list
};
static_assert(cpu_feature_count <= 64, "a feature set holds one bit a feature");

// The set named by a comma-separated list such as HWY_TARGET_STR.
constexpr feature_set features_named(std::string_view names) {
  feature_set set;
  while (!names.empty()) {
    const size_t comma = names.find(',');
    const std::string_view name = names.substr(0, comma);
    names = comma == std::string_view::npos ? std::string_view() : names.substr(comma + 1);
    size_t i = 0;
    while (i < cpu_feature_count && cpu_features[i].name != name) ++i;
    if (i == cpu_feature_count)
      set.all_known = false;
    else
      set.bits |= uint64_t{1} << i;
  }
  return set;
}

// Whether this processor and its system have every feature of `needed`,
// and, where a target is compiled for vectors of one length only, vectors
// of `vector_bytes` (0: any).
bool runs_here(feature_set needed, size_t vector_bytes);
