// The data model's creatable classes, joined into the module's class table.
#include "data_model/data_session_object.h"
#include "data_model/double_array_object.h"
#include "data_model/sample_structure_object.h"
#include "data_model/sample_table_object.h"
#include "data_model/source_processor_object.h"

#include "base/type_library.h"
#include "part_classes.h"

namespace base {

// Lists the five creatable data-model classes. Each entry gives its class id, a versioned and a
// version-free program id, a description, and the CreateInstance factory that makes an instance.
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

}  // namespace base
