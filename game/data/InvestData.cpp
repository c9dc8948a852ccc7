/*
 * Records each bought offer once, keeping the purchase list, the id list and the id set in step;
 * setting the count is what triggers the save.
 */
#include "game/data/InvestData.h"

#include "game/data/RecordSave.h"

namespace Star::Data {

SpeedBuffer SpeedBuffer::Create(std::int32_t id, std::int32_t buffer2Level, std::int32_t mul) {
    SpeedBuffer buffer;
    buffer.id = id;
    buffer.buffer2Level = buffer2Level;
    buffer.mul = mul;
    return buffer;
}

void InvestData::OnLoad() {
    DataRecord::OnLoad();
    hasKeyDic = {keys.begin(), keys.end()};
    // Dropping the old subscription before the count is set keeps a repeated load from saving
    // through it.
    save_.Dispose();
    RefreshCount();
    save_ = bufferCount.Changes().Subscribe([this](const std::int32_t&) { SaveRecord(*this); });
}

void InvestData::AddBuffer(const SpeedBuffer& buffer, bool isUpdate) {
    if (Contains(buffer.ID())) return;
    keys.push_back(buffer.ID());
    hasKeyDic.insert(buffer.ID());
    bufferList.push_back(buffer);
    if (isUpdate) RefreshCount();
}

void InvestData::AddBufferList(const std::vector<SpeedBuffer>& list) {
    // Three new offers move the count once, by 3, not three times by 1.
    for (const auto& buffer : list) AddBuffer(buffer, false);
    RefreshCount();
}

void InvestData::RefreshCount() { bufferCount = static_cast<std::int32_t>(bufferList.size()); }

} // namespace Star::Data
