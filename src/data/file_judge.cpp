#include "data/file_judge.h"

#include <set>

#include "data/check.h"
#include "data/file_error.h"

namespace kv {

namespace {

std::set<std::string>& shown() {
  static std::set<std::string> lines;
  return lines;
}

// The message pop-up holds a line of 74 characters; a longer finding loses
// its last details (the byte counts of a length, a stamp's other value), at
// a ": ", ", " or " (".
constexpr size_t kMessageRoom = 74;

std::string fitted(const std::string& line, size_t room = kMessageRoom) {
  if (line.size() <= room) return line;
  for (size_t at = room; at >= room / 2; --at) {
    if (line.compare(at, 2, ": ") == 0 || line.compare(at, 2, ", ") == 0 ||
        line.compare(at, 2, " (") == 0)
      return line.substr(0, at);
  }
  return line.substr(0, room - 3) + "...";
}

bool refuses(const CheckFinding& f) {
  return f.fault == CheckFault::kDamage || f.fault == CheckFault::kIndex ||
         f.fault == CheckFault::kStamp;
}

bool judge(const CheckResult& r) {
  if (!r.ran) return true;  // nothing there to judge: the opening says why
  std::vector<const CheckFinding*> warnings;
  for (const CheckFinding& f : r.findings) {
    if (f.severity != CheckSeverity::kProblem || f.fault == CheckFault::kUnreadable) continue;
    if (refuses(f)) {
      data_message(fitted(check_finding_line(f)));
      data_message(kRepairHint);
      return false;
    }
    if (!shown().count(check_finding_line(f))) warnings.push_back(&f);
  }
  if (warnings.empty()) return true;
  for (const CheckFinding* f : warnings) shown().insert(check_finding_line(*f));
  const std::string first = "Warning: " + check_finding_line(*warnings.front());
  const std::string more =
      warnings.size() > 1 ? " (and " + std::to_string(warnings.size() - 1) + " more)" : "";
  const std::string text = fitted(first, kMessageRoom - more.size()) + more;
  data_message(text);
  return true;
}

}  // namespace

bool judge_permanent_files(const std::string& dir, std::vector<PlayerKeySlot>* keys) {
  return judge(check_permanent_files(dir, keys));
}

bool judge_tournament_files(const std::string& dir, int t) {
  return judge(check_tournament_files(dir, t));
}

void judge_reset() {
  shown().clear();
}

}  // namespace kv
