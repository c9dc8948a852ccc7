// JSON text into a record with nested records, lists, maps and big integers: no crash, and the
// record that was read writes a text that reads back to the same record.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/bigint/BigInteger.h"
#include "platform/json/Json.h"
#include "platform/runtime/Log.h"

namespace {

enum class Kind { First, Second };

struct Item {
    int id = 0;
    std::string name;
    Engine::BigInteger value;
    std::optional<double> weight;
    bool operator==(const Item&) const = default;
    STAR_JSON_FIELDS(Item, id, name, value, weight)
};

class Record {
public:
    bool operator==(const Record&) const = default;

private:
    Engine::BigInteger _money;
    int _cash = 0;
    bool _inited = false;
    float _volume = 1.0f;
    Kind _kind = Kind::First;
    std::vector<Item> _items;
    std::map<std::string, std::vector<std::int64_t>> _groups;
    std::optional<Item> _best;
    STAR_JSON_FIELDS(Record, _money, _cash, _inited, _volume, _kind, _items, _groups, _best)
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Engine::Debug::SetConsoleEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto json = Engine::ParseJson(text, &error);
    if (!json) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    Engine::ToJsonText(*json, true);

    Record record;
    if (!Engine::FromJson(*json, record) && json->is_object()) __builtin_trap();
    Record again;
    if (!Engine::FromJsonText(Engine::ToJsonText(record), again, &error) || !(again == record)) __builtin_trap();
    return 0;
}
