#include "copier/cpu_features.h"

#if defined(__aarch64__) && defined(__linux__)
#include <sys/auxv.h>
#include <sys/prctl.h>
#endif

namespace {

bool has_feature(const cpu_feature& feature) {
#if defined(__x86_64__) || defined(__i386__)
  return x86_cpu_active(feature.index);
#elif defined(__aarch64__) && defined(__linux__)
  return (getauxval(AT_HWCAP) & feature.hwcap) == feature.hwcap &&
         (getauxval(AT_HWCAP2) & feature.hwcap2) == feature.hwcap2;
#else
  (void)feature;
  return false;
#endif
}

// The length of the vectors that the system gives this process, in bytes;
// 0 where it has none of variable length.
size_t vector_bytes_here() {
#if defined(__aarch64__) && defined(__linux__)
  int length = prctl(PR_SVE_GET_VL);
  return length < 0 ? 0 : static_cast<size_t>(length & PR_SVE_VL_LEN_MASK);
#else
  return 0;
#endif
}

}  // namespace

bool runs_here(feature_set needed, size_t vector_bytes) {
  if (!needed.all_known) return false;
  for (size_t i = 0; i < cpu_feature_count; ++i)
    if ((needed.bits >> i & 1) != 0 && !has_feature(cpu_features[i])) return false;
  return vector_bytes == 0 || vector_bytes_here() == vector_bytes;
}
