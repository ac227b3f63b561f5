/*
 * Keeps a lazily made singleton map from names to creators. Building a TypeRecord from a name and
 * a creator inserts a copy of it there, and createObject looks the name up and calls that creator.
 */
#include "engine/base/ObjectFactory.h"

#include <new>
#include <utility>

namespace engine {

// Constant-initialised, so it is already null when the first static TypeRecord runs its
// constructor.
ObjectFactory* ObjectFactory::s_instance = nullptr;

ObjectFactory::TypeRecord::TypeRecord(const std::string& name, Creator creatorFn)
    : className(name), creator(creatorFn) {
    ObjectFactory::getInstance()->registerType(*this);
}

ObjectFactory::TypeRecord::TypeRecord(const std::string& name, CreatorFunction function)
    : className(name), creatorFunction(std::move(function)) {
    ObjectFactory::getInstance()->registerType(*this);
}

ObjectFactory::~ObjectFactory() = default;

ObjectFactory* ObjectFactory::getInstance() {
    if (s_instance == nullptr) {
        s_instance = new (std::nothrow) ObjectFactory();
    }
    return s_instance;
}

void ObjectFactory::destroyInstance() {
    delete s_instance;
    // A later getInstance starts with an empty map, because existing records do not register
    // again.
    s_instance = nullptr;
}

void ObjectFactory::registerType(const TypeRecord& record) {
    // The copy goes through the defaulted copy constructor, which does not call back into
    // registerType.
    _types.emplace(record.className, record);
}

bool ObjectFactory::hasType(const std::string& className) const {
    return _types.find(className) != _types.end();
}

Ref* ObjectFactory::createObject(const std::string& className) const {
    auto found = _types.find(className);
    if (found == _types.end()) {
        return nullptr;
    }
    const TypeRecord& record = found->second;
    if (record.creator != nullptr) {
        return record.creator();
    }
    return record.creatorFunction ? record.creatorFunction() : nullptr;
}

} // namespace engine
