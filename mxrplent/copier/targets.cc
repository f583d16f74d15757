// The copier's targets: every one that Highway compiles kernel.cc for,
// each with the processor features that Highway compiles it with, and the
// choice of the one to run. Highway's library, whose dispatch would
// choose for us, is only a shared one in Debian, and loading it costs a
// start more than a typical document takes: it measures its timer then
// (a program that only asks it for the targets starts in 6.5 ms, against
// 2.1 ms without it).
#include <cstdlib>
#include <string>
#include <string_view>

#include "copier/copier.h"
#include "copier/cpu_features.h"
#include "messages.h"

// Once, though foreach_target.h includes this file again for each target.
#ifndef MXRPLENT_COPIER_TARGETS_ONCE
#define MXRPLENT_COPIER_TARGETS_ONCE
namespace mxrplent_copy {

// A target as compiled: its copier, and what it needs to run.
struct compiled_target {
  int64_t target;
  copy_function copy;
  feature_set features;
  size_t vector_bytes;  // the only vector length it runs with; 0: any
};

}  // namespace mxrplent_copy
#endif

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "copier/targets.cc"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace mxrplent_copy {
namespace HWY_NAMESPACE {

// In kernel.cc.
copied copy_text(std::string_view ahead, std::span<char> room, copy_state& state);

#ifdef HWY_TARGET_STR
constexpr feature_set needed_features = features_named(HWY_TARGET_STR);
#else
constexpr feature_set needed_features;
#endif
static_assert(needed_features.all_known,
              "Highway compiles a target with a feature that cpu_features.h does not name");

// Scalable vectors of at most a fixed length: the code assumes that length.
constexpr size_t fixed_vector_bytes = HWY_HAVE_SCALABLE && HWY_MAX_BYTES < 256 ? HWY_MAX_BYTES : 0;

// Data, not code: nothing compiled for a target runs before it is chosen.
constexpr compiled_target this_target{HWY_TARGET, &copy_text, needed_features,
                                      fixed_vector_bytes};

// NOLINTNEXTLINE(google-readability-namespace-comments)
}  // namespace HWY_NAMESPACE
}  // namespace mxrplent_copy
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace mxrplent_copy {
namespace {

// Highway's own list, best first, with no entry where a target is not
// compiled; its fallback comes last, and may be one of the list again.
const compiled_target* const highway_targets[] = {HWY_CHOOSE_TARGET_LIST(this_target),
                                                  HWY_CHOOSE_FALLBACK(this_target)};

std::vector<copier_target> list_compiled_targets() {
  std::vector<copier_target> targets;
  for (const compiled_target* compiled : highway_targets) {
    if (compiled == nullptr) continue;
    bool listed = false;
    for (const copier_target& target : targets) listed = listed || target.target == compiled->target;
    if (listed) continue;
    targets.push_back({compiled->target, hwy::TargetName(compiled->target), compiled->copy,
                       runs_here(compiled->features, compiled->vector_bytes)});
  }
  return targets;
}

std::vector<copier_target> choose_targets() {
  std::vector<copier_target> runnable;
  for (const copier_target& target : compiled_copier_targets())
    if (target.runs_here) runnable.push_back(target);
  const char* forced = std::getenv(copier_target_variable);
  if (forced == nullptr || *forced == '\0') return runnable;
  std::string names;
  for (const copier_target& target : runnable) {
    if (target.name == std::string_view(forced)) return {target};
    names += std::string(names.empty() ? "" : " ") + target.name;
  }
  report(std::string("warning: ") + copier_target_variable + "=" + forced +
         " is no target that runs here; these do: " + names);
  return runnable;
}

}  // namespace
}  // namespace mxrplent_copy

const std::vector<copier_target>& compiled_copier_targets() {
  static const std::vector<copier_target> targets = mxrplent_copy::list_compiled_targets();
  return targets;
}

const std::vector<copier_target>& chosen_copier_targets() {
  static const std::vector<copier_target> targets = mxrplent_copy::choose_targets();
  return targets;
}
#endif  // HWY_ONCE
