/*
 * Keeps a std::vector of raw pointers in step with the reference counts of the objects it points
 * to. Storing a pointer is paired with a retain and dropping one with a release, while moves,
 * swaps and reordering leave the counts alone because the references travel with the pointers.
 * Removal by object or by index ends in the iterator form of erase. Pointers and iterators handed
 * out are borrowed, and they follow std::vector's rules on invalidation when the vector grows or
 * shrinks.
 */
#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

// A vector that owns one reference to each element: adding retains, removing releases, and
// destruction releases every element in order. Node children and action targets live in
// one. Null pointers are never stored; adding one does nothing.
//
// Elements are released only after they have left the vector, so a destructor that runs
// from a release always sees a consistent vector.
template <class T>
class RefVector {
public:
    using value_type = T*;
    using size_type = std::size_t;
    using iterator = typename std::vector<T*>::iterator;
    using const_iterator = typename std::vector<T*>::const_iterator;
    using reverse_iterator = typename std::vector<T*>::reverse_iterator;
    using const_reverse_iterator = typename std::vector<T*>::const_reverse_iterator;

    RefVector() = default;
    // Only reserves room; the size stays 0, unlike the same constructor of std::vector.
    explicit RefVector(size_type capacity) { _data.reserve(capacity); }
    // Goes through pushBack, so a null in the list is skipped: {a, nullptr, b} gives two elements.
    RefVector(std::initializer_list<T*> objects) {
        _data.reserve(objects.size());
        for (T* object : objects) {
            pushBack(object);
        }
    }
    RefVector(const RefVector& other) : _data(other._data) { retainAll(); }
    // The references move along with the pointers, so no count changes. The source must end up
    // empty, or its destructor would release them a second time.
    RefVector(RefVector&& other) noexcept : _data(std::move(other._data)) { other._data.clear(); }
    ~RefVector() { clear(); }

    RefVector& operator=(const RefVector& other) {
        if (this != &other) {
            // Retain the new elements before letting the old ones go: they may overlap.
            RefVector copy(other);
            // After the swap the copy holds the old elements, and its destructor releases them at
            // the end of this block.
            swapContents(copy);
        }
        return *this;
    }
    RefVector& operator=(RefVector&& other) noexcept {
        if (this != &other) {
            // Emptying other first leaves it with no elements; the old contents of this vector end
            // up in taken and are released with it.
            RefVector taken(std::move(other));
            swapContents(taken);
        }
        return *this;
    }

    // A mutable iterator exposes the raw slots. Permuting them, as a sort does, keeps the counts
    // right, but overwriting a slot neither retains the new object nor releases the old one;
    // replace does both.
    iterator begin() { return _data.begin(); }
    iterator end() { return _data.end(); }
    const_iterator begin() const { return _data.begin(); }
    const_iterator end() const { return _data.end(); }
    const_iterator cbegin() const { return _data.cbegin(); }
    const_iterator cend() const { return _data.cend(); }
    reverse_iterator rbegin() { return _data.rbegin(); }
    reverse_iterator rend() { return _data.rend(); }
    const_reverse_iterator rbegin() const { return _data.rbegin(); }
    const_reverse_iterator rend() const { return _data.rend(); }

    size_type size() const { return _data.size(); }
    bool empty() const { return _data.empty(); }
    size_type capacity() const { return _data.capacity(); }
    void reserve(size_type capacity) { _data.reserve(capacity); }
    void shrinkToFit() { _data.shrink_to_fit(); }

    // Throws std::out_of_range for a bad index, whereas front and back need a non-empty vector.
    // The caller gets no reference of its own and must retain the object to keep it beyond its
    // removal.
    T* at(size_type index) const { return _data.at(index); }
    T* front() const { return _data.front(); }
    T* back() const { return _data.back(); }

    // Index of the first occurrence, or -1.
    std::ptrdiff_t getIndex(const T* object) const {
        auto found = std::find(_data.begin(), _data.end(), object);
        return found == _data.end() ? -1 : std::distance(_data.begin(), found);
    }
    // Gives end() when the object is absent. Test for that before passing the result to erase,
    // which dereferences it.
    const_iterator find(const T* object) const { return std::find(_data.begin(), _data.end(), object); }
    iterator find(const T* object) { return std::find(_data.begin(), _data.end(), object); }
    bool contains(const T* object) const { return getIndex(object) != -1; }
    // Same elements in the same order.
    bool equals(const RefVector& other) const { return _data == other._data; }

    void pushBack(T* object) {
        if (object == nullptr) {
            return;
        }
        // Stored before it is retained, so a push_back that throws leaves the count unchanged. An
        // object added twice is retained twice.
        _data.push_back(object);
        asRef(object)->retain();
    }
    void pushBack(const RefVector& other) {
        RefVector copy(other); // safe when other is *this
        // Reserving up front avoids repeated growth. Each element is retained once by the copy and
        // once by pushBack; the copy's destructor drops its share. Appending [a, b] to itself
        // gives [a, b, a, b].
        _data.reserve(_data.size() + copy.size());
        for (T* object : copy) {
            pushBack(object);
        }
    }
    void insert(size_type index, T* object) {
        // An index equal to the size is allowed and appends; a larger one is ignored.
        if (object == nullptr || index > _data.size()) {
            return;
        }
        _data.insert(_data.begin() + static_cast<std::ptrdiff_t>(index), object);
        asRef(object)->retain();
    }
    void popBack() {
        if (_data.empty()) {
            return;
        }
        T* last = _data.back();
        _data.pop_back();
        asRef(last)->release();
    }

    // Removes the first occurrence, or every occurrence when removeAll is set.
    void eraseObject(T* object, bool removeAll = false) {
        if (removeAll) {
            std::ptrdiff_t index;
            // The search restarts from the front each time, because the release inside erase may
            // run code that changes the vector. For [a, b, a] it erases index 0, then index 1 of
            // the remaining [b, a].
            while ((index = getIndex(object)) != -1) {
                erase(static_cast<size_type>(index));
            }
            return;
        }
        std::ptrdiff_t index = getIndex(object);
        if (index != -1) {
            erase(static_cast<size_type>(index));
        }
    }
    iterator erase(iterator position) {
        // Kept as a number, since the erase and whatever the release sets off may invalidate
        // iterators. The result is rebuilt from it and capped at the current size: erasing the
        // last of three gives index 2 of 2, which is end().
        std::ptrdiff_t index = std::distance(_data.begin(), position);
        T* object = *position;
        _data.erase(position);
        asRef(object)->release();
        return _data.begin() + std::min<std::ptrdiff_t>(index, static_cast<std::ptrdiff_t>(_data.size()));
    }
    iterator erase(iterator first, iterator last) {
        std::ptrdiff_t index = std::distance(_data.begin(), first);
        // The pointers are copied out first, because the slots are gone by the time the objects
        // are released.
        std::vector<T*> removed(first, last);
        _data.erase(first, last);
        for (T* object : removed) {
            asRef(object)->release();
        }
        return _data.begin() + std::min<std::ptrdiff_t>(index, static_cast<std::ptrdiff_t>(_data.size()));
    }
    void erase(size_type index) {
        // An index past the end is ignored here, while at throws for it.
        if (index < _data.size()) {
            erase(_data.begin() + static_cast<std::ptrdiff_t>(index));
        }
    }
    void clear() {
        std::vector<T*> released;
        // Swapping empties the vector before the first release, so anything a destructor adds to
        // it stays there. The storage goes too, so room reserved earlier is lost.
        released.swap(_data);
        for (T* object : released) {
            asRef(object)->release();
        }
    }

    void replace(size_type index, T* object) {
        if (object == nullptr || index >= _data.size()) {
            return;
        }
        // Retained before the old object is released: if both are the same object and this vector
        // holds its last reference, the other order would destroy it.
        asRef(object)->retain();
        T* old = _data[index];
        _data[index] = object;
        asRef(old)->release();
    }
    void swap(T* first, T* second) {
        std::ptrdiff_t a = getIndex(first);
        std::ptrdiff_t b = getIndex(second);
        // Does nothing unless both objects are present; with duplicates, the first occurrence of
        // each is exchanged.
        if (a != -1 && b != -1) {
            std::swap(_data[static_cast<size_type>(a)], _data[static_cast<size_type>(b)]);
        }
    }
    void swap(size_type first, size_type second) {
        if (first < _data.size() && second < _data.size()) {
            std::swap(_data[first], _data[second]);
        }
    }
    void swap(RefVector& other) noexcept { swapContents(other); }
    void reverse() { std::reverse(_data.begin(), _data.end()); }

private:
    static Ref* asRef(T* object) {
        // Checked here and not at class level, so RefVector<T> can be named while T is only
        // forward declared; T must be complete once a member that retains or releases is
        // instantiated.
        static_assert(std::is_base_of_v<Ref, T>, "RefVector holds Ref-derived objects only");
        return object;
    }
    void retainAll() {
        for (T* object : _data) {
            asRef(object)->retain();
        }
    }
    void swapContents(RefVector& other) noexcept { _data.swap(other._data); }

    // Holds one reference per slot and no nulls, which is why the release loops need no null test.
    std::vector<T*> _data;
};

} // namespace engine
