#pragma once
// A framework service: one object per engine, created by its full type name at start-up.

namespace OFramework {

class IManager {
public:
    virtual ~IManager() = default;
    virtual void Initialize() = 0;
};

} // namespace OFramework
