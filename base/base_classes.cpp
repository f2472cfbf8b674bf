/*
 * Joins the parts' class tables into one: collection classes first, then units, data model,
 * commands, HTML and shell.
 */
#include "base/base_classes.h"

#include "part_classes.h"

namespace base {

std::vector<ClassEntry> BaseClasses() {
  std::vector<ClassEntry> classes = CollectionClasses();
  for (auto&& list :
       {UnitClasses(), DataModelClasses(), CommandClasses(), HtmlClasses(), ShellClasses()}) {
    classes.insert(classes.end(), list.begin(), list.end());
  }
  return classes;
}

}  // namespace base
