// The resource tables that the build generates for POSIX systems: each table is an array of
// entries compiled into the executable, registered before the program starts.
#pragma once

#include <cstddef>
#include <cstdint>

namespace korvel {

struct ResourceEntry {
    std::uint16_t typeId;  // a predefined numeric type, or 0 for a custom type
    const char* typeName;  // the custom type's name when typeId is 0
    const char* name;
    const unsigned char* data;
    std::int32_t size;
};

// Makes a table's entries visible to getModuleResource; for static objects of the tables.
struct ResourceTableRegistration {
    ResourceTableRegistration(const ResourceEntry* entries, std::size_t count);
};

}  // namespace korvel
