#pragma once

#include <functional>
#include <string>
#include <unordered_map>

namespace engine {

class Ref;

// Registry from a class name to a function that makes a new, autoreleased object of that
// class. Classes register during static initialisation with a file-scope TypeRecord.
class ObjectFactory {
public:
    using Creator = Ref* (*)();
    using CreatorFunction = std::function<Ref*()>;

    struct TypeRecord {
        // Both constructors register a copy of the record; the first registration of a
        // name wins.
        TypeRecord(const std::string& name, Creator creatorFn);
        TypeRecord(const std::string& name, CreatorFunction function);
        TypeRecord(const TypeRecord&) = default;
        TypeRecord& operator=(const TypeRecord&) = default;
        ~TypeRecord() = default;

        std::string className;
        Creator creator = nullptr;
        CreatorFunction creatorFunction;
    };

    static ObjectFactory* getInstance();
    static void destroyInstance();

    void registerType(const TypeRecord& record);
    bool hasType(const std::string& className) const;
    // A new object of the named class as its creator returns it, or null for an unknown name.
    Ref* createObject(const std::string& className) const;

    virtual ~ObjectFactory();

private:
    ObjectFactory() = default;

    std::unordered_map<std::string, TypeRecord> _types;

    static ObjectFactory* s_instance;
};

} // namespace engine
