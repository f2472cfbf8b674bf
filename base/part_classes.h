// The class tables of the library's parts, which base_classes.cpp joins into the library's
// one table.
#pragma once

#include <vector>

#include "com/module.h"

namespace base {

std::vector<ClassEntry> CollectionClasses();  // collection/collection.cpp
std::vector<ClassEntry> UnitClasses();        // units/units.cpp
std::vector<ClassEntry> DataModelClasses();   // data_model/data_model_classes.cpp
std::vector<ClassEntry> CommandClasses();     // commands/command_classes.cpp
std::vector<ClassEntry> HtmlClasses();        // html/html_classes.cpp
std::vector<ClassEntry> ShellClasses();       // shell/shell_classes.cpp

}  // namespace base
