/*
 * Reads a filter text of alternating descriptions and semicolon-separated pattern lists into
 * FileFilter values, then tests file names against a filter's patterns with a small glob that
 * ignores ASCII case.
 */
#include "ui/file_chooser.h"

#include "text/ascii.h"

namespace ui {
namespace {

// '*' matches any run of characters, '?' one; ASCII letters compare ignoring case.
bool Glob(std::string_view pattern, std::string_view name) {
  // After a mismatch past a '*', the star takes one more character and matching restarts there:
  // "*.txt" against "a.txt" fails on 'a', retries from '.', then matches to the end.
  std::size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || text::ToLowerAscii(pattern[p]) ==
                                                               text::ToLowerAscii(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

bool FileFilter::Matches(std::string_view file_name) const {
  for (const std::string& pattern : patterns) {
    // The two catch-alls pass any name, even one without a dot, which Glob on "*.*" alone would
    // refuse.
    if (pattern == "*" || pattern == "*.*" || Glob(pattern, file_name)) return true;
  }
  return false;
}

std::vector<FileFilter> ParseFileFilters(std::string_view text) {
  std::vector<FileFilter> filters;
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t bar = text.find('|', start);
    // A npos count takes the rest of the text: "Text|*.txt;*.log|All|*" splits into four parts,
    // read as two pairs.
    parts.push_back(text.substr(start, bar == std::string_view::npos ? bar : bar - start));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    // An empty description ends parsing, and an odd last part has no pair and is dropped.
    if (parts[i].empty()) break;
    FileFilter filter{std::string(parts[i]), {}};
    std::string_view rest = parts[i + 1];
    // Patterns are trimmed and empty ones skipped; a filter left with none is dropped.
    for (std::size_t start = 0; start <= rest.size();) {
      const std::size_t semi = rest.find(';', start);
      const std::string_view pattern = text::TrimBlanks(
          rest.substr(start, semi == std::string_view::npos ? semi : semi - start));
      if (!pattern.empty()) filter.patterns.emplace_back(pattern);
      if (semi == std::string_view::npos) break;
      start = semi + 1;
    }
    if (!filter.patterns.empty()) filters.push_back(std::move(filter));
  }
  return filters;
}

}  // namespace ui
