// The class tables of the library's parts, and the whole library's table (module.cpp).
#pragma once

#include <vector>

#include "com/module.h"

std::vector<ClassEntry> CollectionClasses();  // collection.cpp
std::vector<ClassEntry> UnitClasses();        // units.cpp
std::vector<ClassEntry> DataModelClasses();   // data_model_classes.cpp

// Every class of the library, the parts' tables joined in this order.
std::vector<ClassEntry> BaseClasses();
