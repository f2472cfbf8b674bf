// The data model's creatable classes, joined into the module's class table.
#include "class_lists.h"

std::vector<ClassEntry> DataModelClasses() { return {}; }
