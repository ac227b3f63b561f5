/*
 * Resolves names against a resources directory and converts property lists to and from engine
 * values. A read takes the file's bytes through readPropertyList, which picks the binary reader or
 * the XML library, and ends as a map or vector that is empty when the top object has another type.
 * A write goes the other way: values become a library tree, toXml turns the tree into text and
 * frees it, and AtomicFileWriter stores the text. Relative names end in resourcePath, which joins
 * them to the resourceRoot fixed in the constructor.
 */
#include "engine/platform/FileUtilsLinux.h"

#include "engine/base/Data.h"
#include "engine/platform/AtomicFileWriter.h"
#include "engine/platform/BinaryPropertyList.h"
#include "engine/platform/Log.h"
#include "engine/platform/XmlPropertyListDepth.h"

#include <plist/plist.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <limits>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {

bool pathExists(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// readlink does not terminate the text it writes, so the string is built from the returned length.
// /opt/game/run gives /opt/game; a program directly under / gives "", to which the constructor can
// still append "/resources".
std::string executableDirectory()
{
    char buffer[PATH_MAX];
    ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0)
        return ".";
    std::string path(buffer, static_cast<size_t>(length));
    return path.substr(0, path.find_last_of('/'));
}

// Declared ahead because it and the two container converters call each other. `depth` counts the
// containers around a node, 0 for the top object.
Value valueFromPropertyList(plist_t node, int depth);

ValueMap mapFromPropertyList(plist_t dict, int depth)
{
    ValueMap map;
    plist_dict_iter iterator = nullptr;
    plist_dict_new_iter(dict, &iterator);
    if (!iterator)
        return map;
    for (;;) {
        // Keys are fetched through their nodes: a damaged list can put a non-key node
        // in a key's place, and asking the iterator for that key's text aborts the process.
        plist_t item = nullptr;
        plist_dict_next_item(dict, iterator, nullptr, &item);
        if (!item)
            break;
        // The iterator has already moved past this item, so skipping a damaged entry cannot stall
        // the loop.
        plist_t keyNode = plist_dict_item_get_key(item);
        if (!keyNode || plist_get_node_type(keyNode) != PLIST_KEY)
            continue;
        char* key = nullptr;
        plist_get_key_val(keyNode, &key);
        // A repeated key keeps its last value. An item without a value form still leaves its key
        // behind, holding None.
        map[key ? key : ""] = valueFromPropertyList(item, depth + 1);
        // The library hands out the key as a copy, which has to be freed here, unlike the string
        // pointer in valueFromPropertyList.
        std::free(key);
    }
    std::free(iterator);
    return map;
}

// Items without a value form stay in place as None so that later ones keep their indexes: a date
// between two strings gives string, None, string.
ValueVector vectorFromPropertyList(plist_t array, int depth)
{
    ValueVector vector;
    uint32_t count = plist_array_get_size(array);
    vector.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
        vector.push_back(valueFromPropertyList(plist_array_get_item(array, i), depth + 1));
    return vector;
}

// Reals become Double and integers of every width Integer (their low 32 bits); dates, data
// and anything else have no value form and become None.
Value valueFromPropertyList(plist_t node, int depth)
{
    // A node at depth kMaxNesting is still converted, but its children become None, which bounds
    // the recursion. The null root of a failed parse ends here too.
    if (!node || depth > BinaryPropertyList::kMaxNesting)
        return Value();
    switch (plist_get_node_type(node)) {
    case PLIST_STRING: {
        uint64_t length = 0;
        // This pointer belongs to the node and must not be freed; the text is copied out before
        // the tree goes.
        const char* text = plist_get_string_ptr(node, &length);
        return Value(std::string(text ? text : "", text ? static_cast<size_t>(length) : 0));
    }
    case PLIST_BOOLEAN: {
        uint8_t flag = 0;
        plist_get_bool_val(node, &flag);
        return Value(flag != 0);
    }
    case PLIST_REAL: {
        double number = 0;
        plist_get_real_val(node, &number);
        return Value(number);
    }
    case PLIST_UINT: {
        uint64_t number = 0;
        plist_get_uint_val(node, &number);
        // Keeping the low half restores negative numbers, which arrive as 64-bit patterns:
        // 0xFFFFFFFFFFFFFFFB becomes 0xFFFFFFFB, which is -5.
        return Value(static_cast<int>(static_cast<int32_t>(number)));
    }
    case PLIST_DICT:
        return Value(mapFromPropertyList(node, depth));
    case PLIST_ARRAY:
        return Value(vectorFromPropertyList(node, depth));
    default:
        return Value();
    }
}

plist_t propertyListFromValue(const Value& value);

// The dictionary owns each node set in it, so freeing it after a failure also frees the entries
// converted so far. One value without a list form makes each level above it return null, so the
// whole list is refused rather than written with a gap.
plist_t propertyListFromMap(const ValueMap& map)
{
    plist_t dict = plist_new_dict();
    for (const auto& [key, item] : map) {
        plist_t node = propertyListFromValue(item);
        if (!node) {
            plist_free(dict);
            return nullptr;
        }
        plist_dict_set_item(dict, key.c_str(), node);
    }
    return dict;
}

plist_t propertyListFromVector(const ValueVector& vector)
{
    plist_t array = plist_new_array();
    for (const Value& item : vector) {
        plist_t node = propertyListFromValue(item);
        if (!node) {
            plist_free(array);
            return nullptr;
        }
        plist_array_append_item(array, node);
    }
    return array;
}

// Null when the value (or one inside it) has no property-list form: None and integer-keyed maps.
plist_t propertyListFromValue(const Value& value)
{
    // Types do not all survive a round trip: Byte and Unsigned are read back as Integer, and Float
    // as Double. Negative integers are sign-extended to 64 bits, so their low half still holds the
    // number when read.
    switch (value.getType()) {
    case Value::Type::Byte:
        return plist_new_uint(value.asByte());
    case Value::Type::Integer:
        return plist_new_uint(static_cast<uint64_t>(static_cast<int64_t>(value.asInt())));
    case Value::Type::Unsigned:
        return plist_new_uint(value.asUnsignedInt());
    case Value::Type::Float:
        return plist_new_real(value.asFloat());
    case Value::Type::Double:
        return plist_new_real(value.asDouble());
    case Value::Type::Boolean:
        return plist_new_bool(value.asBool() ? 1 : 0);
    case Value::Type::String:
        return plist_new_string(value.asString().c_str());
    case Value::Type::Vector:
        return propertyListFromVector(value.asValueVector());
    case Value::Type::Map:
        return propertyListFromMap(value.asValueMap());
    default:
        return nullptr;
    }
}

// The XML form through the library; the binary form is read by BinaryPropertyList. A list
// nested deeper than the binary form may be is refused before the library builds it, as the
// library's recursive freeing would run off the stack's end.
plist_t parseXmlPropertyList(const void* bytes, int64_t size)
{
    // The library takes a 32-bit length; without this limit the cast below would turn 4294967296
    // into 0.
    if (!bytes || size <= 0 || size > std::numeric_limits<uint32_t>::max())
        return nullptr;
    const int deepest = BinaryPropertyList::kMaxNesting;
    if (XmlPropertyListDepth::exceeds(static_cast<const char*>(bytes), static_cast<size_t>(size), deepest)) {
        printLog("XML property list refused: values nested deeper than %d levels", deepest);
        return nullptr;
    }
    plist_t root = nullptr;
    plist_from_xml(static_cast<const char*>(bytes), static_cast<uint32_t>(size), &root);
    return root;
}

// The list's top object as a value, in either form.
Value readPropertyList(const void* bytes, int64_t size)
{
    const char* text = static_cast<const char*>(bytes);
    // The size is tested before the cast, which would make a negative size huge. Empty data goes
    // on to the XML side, which returns null, and so ends as None.
    if (size > 0 && BinaryPropertyList::isBinary(text, static_cast<size_t>(size)))
        return BinaryPropertyList::read(text, static_cast<size_t>(size));
    plist_t root = parseXmlPropertyList(bytes, size);
    Value value = valueFromPropertyList(root, 0);
    plist_free(root);
    return value;
}

// Takes the tree; "" when there is no tree to write.
std::string toXml(plist_t root)
{
    if (!root)
        return "";
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root, &xml, &length);
    // The text is a separate allocation, so the tree can go first. That buffer is returned through
    // the library's own function once it is copied.
    plist_free(root);
    std::string text = xml ? std::string(xml, length) : std::string();
    plist_to_xml_free(xml);
    return text;
}

} // namespace

// The root is copied, so a later change of the default does not reach this object. The fallback is
// never empty, which the back() call relies on.
FileUtilsLinux::FileUtilsLinux()
{
    resourceRoot = getDefaultResourceRootPath();
    if (resourceRoot.empty())
        resourceRoot = executableDirectory() + "/resources";
    if (resourceRoot.back() != '/')
        resourceRoot += '/';
}

FileUtilsLinux::~FileUtilsLinux() = default;

// ---------------------------------------------------------------------------------------------
// Paths

std::string FileUtilsLinux::homeDirectory()
{
    const char* home = std::getenv("HOME");
    // A relative HOME is passed over, since paths built on it would shift with the current
    // directory.
    if (home && home[0] == '/')
        return home;
    const passwd* entry = ::getpwuid(::getuid());
    return entry && entry->pw_dir ? entry->pw_dir : "";
}

std::string FileUtilsLinux::defaultWritablePath()
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // An absolute XDG_DATA_HOME such as /data is used as the base; when it is unset, empty or
    // relative, the base is .local/share under the home directory.
    std::string base = dataHome && dataHome[0] == '/' ? dataHome : homeDirectory() + "/.local/share";
    return base + "/tilvan/";
}

std::string FileUtilsLinux::getWritablePath()
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (!writablePath.empty())
        return writablePath;
    std::string path = defaultWritablePath();
    // Requested on each call while no path is set; the recursive lock lets this call take the
    // mutex again.
    createDirectory(path);
    return path;
}

// Directory and name are joined before the climbing check, so a ".." in either part is caught:
// "ui" and "../../x" are refused as "ui/../../x". An empty name, a climbing one and a missing
// entry all give "".
std::string FileUtilsLinux::resourcePath(const std::string& directory, const std::string& name) const
{
    if (name.empty())
        return "";
    std::string relative = directory;
    if (!relative.empty() && relative.back() != '/')
        relative += '/';
    relative += name;
    if (climbsOutOfRoot(relative))
        return "";
    std::string full = resourceRoot + relative;
    return pathExists(full) ? full : "";
}

bool FileUtilsLinux::isFileExistInternal(const std::string& path)
{
    if (path.empty())
        return false;
    if (path[0] == '/')
        return pathExists(path);
    // "ui/icons/a.png" splits into "ui/icons/" and "a.png". A relative path ending in '/' leaves
    // an empty name, which resourcePath answers with "", so it counts as missing.
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return !resourcePath("", path).empty();
    return !resourcePath(path.substr(0, slash + 1), path.substr(slash + 1)).empty();
}

std::string FileUtilsLinux::getFullPathForFilenameWithinDirectory(const std::string& directory,
                                                                  const std::string& filename)
{
    if (!directory.empty() && directory[0] == '/') {
        std::string full = directory + filename;
        return pathExists(full) ? full : "";
    }
    return resourcePath(directory, filename);
}

std::string FileUtilsLinux::getPathForDirectory(const std::string& dir, const std::string& resolutionDirectory,
                                                const std::string& searchPath)
{
    std::string path = searchPath + resolutionDirectory + dir;
    // One trailing slash is dropped, so "/data/ui/" is returned as "/data/ui" when that directory
    // exists.
    if (!path.empty() && path.back() == '/')
        path.pop_back();
    if (!path.empty() && path[0] == '/')
        return isDirectoryExistInternal(path) ? path : "";
    return resourcePath("", path);
}

// ---------------------------------------------------------------------------------------------
// Property lists

ValueMap FileUtilsLinux::getValueMapFromFile(const std::string& filename)
{
    Data data = getInstance()->getDataFromFile(filename);
    // getValueMapFromData takes a 32-bit size, and past 2147483647 the cast below would change the
    // number.
    if (data.getSize() > std::numeric_limits<int32_t>::max())
        return ValueMap();
    return getValueMapFromData(reinterpret_cast<const char*>(data.getBytes()), static_cast<int32_t>(data.getSize()));
}

ValueMap FileUtilsLinux::getValueMapFromData(const char* bytes, int32_t size)
{
    Value root = readPropertyList(bytes, size);
    // The type is checked before the map is asked for; the map is then moved out of the local
    // root, which spares a copy of the whole tree.
    return root.getType() == Value::Type::Map ? std::move(root.asValueMap()) : ValueMap();
}

ValueVector FileUtilsLinux::getValueVectorFromFile(const std::string& filename)
{
    std::string path = fullPathForFilename(filename);
    if (path.empty())
        return ValueVector();
    Data data = getDataFromFile(path);
    Value root = readPropertyList(data.getBytes(), data.getSize());
    return root.getType() == Value::Type::Vector ? std::move(root.asValueVector()) : ValueVector();
}

bool FileUtilsLinux::writeToFile(const ValueMap& dict, const std::string& fullPath)
{
    return writeValueMapToFile(dict, fullPath);
}

// Compaction has to come first, because a None left inside would make propertyListFromMap return
// null. Empty text, as an integer-keyed map produces, returns false before the writer is called,
// so an existing file stays as it was.
bool FileUtilsLinux::writeValueMapToFile(ValueMap dict, const std::string& fullPath)
{
    valueMapCompact(dict);
    std::string xml = toXml(propertyListFromMap(dict));
    return !xml.empty() && AtomicFileWriter::write(getSuitableFOpen(fullPath), xml.data(), xml.size());
}

bool FileUtilsLinux::writeValueVectorToFile(ValueVector vector, const std::string& fullPath)
{
    std::string xml = toXml(propertyListFromVector(vector));
    return !xml.empty() && AtomicFileWriter::write(getSuitableFOpen(fullPath), xml.data(), xml.size());
}

void FileUtilsLinux::valueMapCompact(ValueMap& valueMap)
{
    // erase returns the following entry, so the loop advances itself only when nothing was
    // removed. A nested map that loses all its entries stays as an empty map: {a: None, b: {c:
    // None}} becomes {b: {}}.
    for (auto entry = valueMap.begin(); entry != valueMap.end();) {
        Value& value = entry->second;
        if (value.getType() == Value::Type::None) {
            entry = valueMap.erase(entry);
            continue;
        }
        if (value.getType() == Value::Type::Map)
            valueMapCompact(value.asValueMap());
        else if (value.getType() == Value::Type::Vector)
            valueVectorCompact(value.asValueVector());
        ++entry;
    }
}

void FileUtilsLinux::valueVectorCompact(ValueVector& valueVector)
{
    // Removal closes the gaps, so indexes shift: 1, None, 2 becomes 1, 2. Doing it first spares
    // the loop below from visiting dropped items.
    std::erase_if(valueVector, [](const Value& value) { return value.getType() == Value::Type::None; });
    for (Value& value : valueVector) {
        if (value.getType() == Value::Type::Map)
            valueMapCompact(value.asValueMap());
        else if (value.getType() == Value::Type::Vector)
            valueVectorCompact(value.asValueVector());
    }
}

} // namespace engine
