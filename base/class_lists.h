// The class tables of the library's parts; module.cpp joins them into one module.
#pragma once

#include <vector>

#include "com/module.h"

std::vector<ClassEntry> CollectionClasses();  // collection.cpp
std::vector<ClassEntry> UnitClasses();        // units.cpp
std::vector<ClassEntry> DataModelClasses();   // data_model_classes.cpp
