#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Value;

using ValueVector = std::vector<Value>;
using ValueMap = std::unordered_map<std::string, Value>;
using ValueMapIntKey = std::unordered_map<int, Value>;

extern const ValueVector ValueVectorNull;
extern const ValueMap ValueMapNull;
extern const ValueMapIntKey ValueMapIntKeyNull;

// A dynamically typed value that owns its string or container outright: copies are deep.
class Value {
public:
    // The numbers are part of the value's contract (copy, move and clear switch on them).
    enum class Type : int {
        None = 0,
        Byte = 1,
        Integer = 2,
        Unsigned = 3,
        Float = 4,
        Double = 5,
        Boolean = 6,
        String = 7,
        Vector = 8,
        Map = 9,
        IntKeyMap = 10,
    };

    static const Value Null;

    Value();
    Value(unsigned char v);
    Value(int v);
    Value(unsigned int v);
    Value(float v);
    Value(double v);
    Value(bool v);
    Value(const char* v);
    Value(const std::string& v);
    Value(const ValueVector& v);
    Value(ValueVector&& v);
    Value(const ValueMap& v);
    Value(ValueMap&& v);
    Value(const ValueMapIntKey& v);
    Value(ValueMapIntKey&& v);
    Value(const Value& other);
    Value(Value&& other) noexcept;
    ~Value();

    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;
    Value& operator=(unsigned char v);
    Value& operator=(int v);
    Value& operator=(unsigned int v);
    Value& operator=(float v);
    Value& operator=(double v);
    Value& operator=(bool v);
    Value& operator=(const char* v);
    Value& operator=(const std::string& v);

    Type getType() const { return _type; }
    bool isNull() const { return _type == Type::None; }

    unsigned char asByte() const;
    int asInt() const;
    unsigned int asUnsignedInt() const;
    float asFloat() const;
    double asDouble() const;
    bool asBool() const;
    std::string asString() const;

    // Valid only when getType() names the matching container.
    ValueVector& asValueVector();
    const ValueVector& asValueVector() const;
    ValueMap& asValueMap();
    const ValueMap& asValueMap() const;
    ValueMapIntKey& asIntKeyMap();
    const ValueMapIntKey& asIntKeyMap() const;

    std::string getDescription() const;

    void clear();
    // Keeps the payload when the type already matches, so containers are reused.
    void reset(Type type);

private:
    union Payload {
        unsigned long long raw;  // first, so that {} zeroes all eight bytes
        unsigned char byteVal;
        int intVal;
        unsigned int unsignedVal;
        float floatVal;
        double doubleVal;
        bool boolVal;
        std::string* strVal;
        ValueVector* vectorVal;
        ValueMap* mapVal;
        ValueMapIntKey* intKeyMapVal;
    };

    // A failed allocation leaves the value None rather than a tag over a null pointer.
    template <typename T>
    void adopt(Type type, T* Payload::*member, T* owned);
    void setScalar(Type type);
    void copyPayload(const Value& other);

    Payload _field{};
    Type _type = Type::None;
};

}  // namespace engine
