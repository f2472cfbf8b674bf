// Reading an analysis page (IAnalysisData) in tests: its sources by index (their data sessions,
// working tables and information), their names and use, and the page's results and settings (a
// column's values: testing/base_objects.h). Each expects the calls it makes to succeed; Base calls
// that fail raise, which fails the test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/collection.h"
#include "base/data_session.h"
#include "common/base_calls.h"
#include "tessaronlib/analysis_data.h"

namespace testenv {

inline LONG SourceCount(IAnalysisData* page) {
  LONG count = 0;
  EXPECT_EQ(page->get_SourceCount(&count), S_OK);
  return count;
}

inline std::vector<std::string> SourceNames(IAnalysisData* page) {
  std::vector<std::string> names(static_cast<std::size_t>(SourceCount(page)));
  for (LONG i = 0; i < static_cast<LONG>(names.size()); ++i) {
    EXPECT_EQ(page->get_SourceName(i, &names[i]), S_OK);
  }
  return names;
}

// The data session of source `index`; null when there is none.
inline ComPtr<IDataSession> SourceSession(IAnalysisData* page, LONG index) {
  ComPtr<IDispatch> session;
  EXPECT_EQ(page->GetSourceSessionByIndex(index, session.put()), S_OK);
  return QueryAs<IDataSession>(session.get());
}

// The working table of source `index`; null when there is none.
inline ComPtr<ISampleTable> SourceTable(IAnalysisData* page, LONG index) {
  const ComPtr<IDataSession> session = SourceSession(page, index);
  return session ? base_calls::TableAt(session.get(), 0) : nullptr;
}

inline ComPtr<ICollection> InfoOf(IDataSession* session) {
  ComPtr<ICollection> info;
  Check<IDataSession>(session->get_Info(info.put()));
  return info;
}

// The information collection of source `index`.
inline ComPtr<ICollection> SourceInfo(IAnalysisData* page, LONG index) {
  return InfoOf(SourceSession(page, index).get());
}

inline bool UsesSource(IAnalysisData* page, const std::string& name) {
  LONG index = -1;
  EXPECT_EQ(page->SourceIndex(name, &index), S_OK);
  VARIANT_BOOL use = VARIANT_FALSE;
  EXPECT_EQ(page->get_UseSource(index, &use), S_OK);
  return use != VARIANT_FALSE;
}

inline ComPtr<IDataSession> ResultsOf(IAnalysisData* page) {
  ComPtr<IDispatch> results;
  EXPECT_EQ(page->get_Results(results.put()), S_OK);
  return QueryAs<IDataSession>(results.get());
}

inline ComPtr<ICollection> SettingsOf(IAnalysisData* page) {
  ComPtr<IDispatch> settings;
  EXPECT_EQ(page->get_Settings(settings.put()), S_OK);
  return QueryAs<ICollection>(settings.get());
}

}  // namespace testenv
