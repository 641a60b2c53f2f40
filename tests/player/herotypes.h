// The hero test level with extra object types: each type with what it carries (models, type data).
#pragma once

#include <string>
#include <vector>

#include "tools/lib/demodata.h"
#include "tools/lib/herowriter.h"

// A type of the level without placements.
inline LevelTypeSpec namedType(const std::string& name) {
    LevelTypeSpec t;
    t.name = name;
    return t;
}

struct TypeSpec {
    LevelTypeSpec type;
    LevelTypeContents contents;
};

inline TypeSpec plainType(const std::string& name) {
    return {namedType(name), {}};
}

inline LevelSpec heroLevelWith(const std::vector<TypeSpec>& types) {
    LevelSpec level = heroTestLevelSpec();
    for (const TypeSpec& t : types) {
        level.types.push_back(t.type);
        level.contents.push_back(t.contents);
    }
    return level;
}
