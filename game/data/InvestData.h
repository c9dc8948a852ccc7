#pragma once
// The investment record: the offers bought, in order of purchase. A bought offer adds its
// multiplier to one star level's income (or every level's) for ever.
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "framework/data/DataBase.h"
#include "game/data/StoredObservable.h"
#include "platform/runtime/Subscription.h"

namespace Star::Data {

class SpeedBuffer {
public:
    SpeedBuffer() = default;
    static SpeedBuffer Create(std::int32_t id, std::int32_t buffer2Level, std::int32_t mul);

    // The InvestCfg row bought.
    std::int32_t ID() const { return id; }
    // The star level it applies to; 0 = every level.
    std::int32_t Buffer2Level() const { return buffer2Level; }
    // The multiplier it adds.
    std::int32_t Mul() const { return mul; }

    bool operator==(const SpeedBuffer&) const = default;
    STAR_JSON_FIELDS(SpeedBuffer, id, buffer2Level, mul)

private:
    std::int32_t id = 0;
    std::int32_t buffer2Level = 0;
    std::int32_t mul = 0;
};

class InvestData : public OFramework::Data::DataRecord<InvestData> {
public:
    static constexpr std::string_view kClassName = "InvestData";

    void OnLoad() override;

    // An offer already bought is ignored. `isUpdate` sets the count, which saves.
    void AddBuffer(const SpeedBuffer& buffer, bool isUpdate);
    void AddBufferList(const std::vector<SpeedBuffer>& list);
    bool Contains(std::int32_t id) const { return hasKeyDic.contains(id); }
    const std::vector<SpeedBuffer>& BufferList() const { return bufferList; }
    const std::vector<std::int32_t>& Keys() const { return keys; }
    void RefreshCount();

    // The number of offers bought; every change saves the record, and the income service
    // recomputes its multipliers on it.
    const Engine::ObservableValue<std::int32_t>& BufferCount() const { return bufferCount; }

    STAR_JSON_FIELDS(InvestData, bufferList, keys, bufferCount)

private:
    std::vector<SpeedBuffer> bufferList;
    std::vector<std::int32_t> keys;
    StoredObservable<std::int32_t> bufferCount;

    std::unordered_set<std::int32_t> hasKeyDic; // the bought ids, rebuilt from keys at load
    Engine::Subscription save_;
};

} // namespace Star::Data
