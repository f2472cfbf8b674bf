// The data model's creatable classes, joined into the module's class table.
#include "base/clsids.h"
#include "class_lists.h"
#include "data_session_object.h"
#include "double_array_object.h"
#include "sample_structure_object.h"
#include "sample_table_object.h"
#include "source_processor_object.h"

// Each entry gives a class identifier, a ProgID ending ".1", the ProgID without it, a description
// and the creation function. The list is returned by value, so the caller can append it to other
// parts' lists. It covers five classes.
std::vector<ClassEntry> DataModelClasses() {
  return {
      {base::kClsidSampleTable, "Base.SampleTable.1", "Base.SampleTable", "Base sample table",
       &SampleTable::CreateInstance},
      {base::kClsidSampleStructure, "Base.SampleStructure.1", "Base.SampleStructure",
       "Base sample structure", &SampleStructure::CreateInstance},
      {base::kClsidDoubleArray, "Base.DoubleArray.1", "Base.DoubleArray", "Base double array",
       &DoubleArray::CreateInstance},
      {base::kClsidDataSession, "Base.DataSession.1", "Base.DataSession", "Base data session",
       &DataSession::CreateInstance},
      {base::kClsidSourceProcessor, "Base.SourceProcessor.1", "Base.SourceProcessor",
       "Base source processor", &SourceProcessor::CreateInstance},
  };
}
