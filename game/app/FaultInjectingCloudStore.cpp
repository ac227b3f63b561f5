/*
 * Wraps another cloud store and decides, call by call, whether an operation waits, fails or goes
 * through. Each zone, subscription and record operation first passes through enter, which counts
 * it and looks up its fault; the inner store is reached only when enter answers none. Faults are
 * set one at a time or parsed from text by configure, and one mutex guards them together with the
 * clear counter and the abandoned flag. The condition variable lets clear and abandon wake calls
 * that are waiting out a delay.
 */
#include "game/app/FaultInjectingCloudStore.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <utility>
#include <vector>

namespace {

using Error = CloudRecordStore::Error;
using Operation = CloudRecordStore::Operation;

// Error::none is left out, so configure cannot set it as an effect.
constexpr Error injectableErrors[] = {Error::networkUnavailable, Error::zoneNotFound, Error::serverRecordChanged,
                                      Error::unknownItem, Error::serviceUnavailable};
// A run stuck for minutes by a typing slip helps nobody.
constexpr long longestDelayMilliseconds = 60000;

std::string trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    // For "  a b " first is 2 and the last non-blank is 4, so three characters are kept: "a b".
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Parses the entire text as a decimal number within the two bounds, both included. Parsing "20x"
// stops at the x, short of the end, and gives nullopt, as do an empty text and a number too large
// for long.
std::optional<long> wholeNumber(const std::string& text, long lowest, long highest)
{
    long value = 0;
    const char* end = text.data() + text.size();
    const auto [at, problem] = std::from_chars(text.data(), end, value);
    if (text.empty() || problem != std::errc() || at != end || value < lowest || value > highest)
        return std::nullopt;
    return value;
}

std::optional<Error> errorNamed(const std::string& name)
{
    for (Error error : injectableErrors)
        if (name == CloudRecordStore::errorName(error))
            return error;
    return std::nullopt;
}

// An unknown name gives an empty list, which configure treats as an error.
std::vector<int> operationsNamed(const std::string& name)
{
    std::vector<int> indices;
    for (int i = 0; i < CloudRecordStore::operationCount; ++i)
        if (name == "*" || name == CloudRecordStore::operationName(static_cast<Operation>(i)))
            indices.push_back(i);
    return indices;
}

} // namespace

FaultInjectingCloudStore::FaultInjectingCloudStore(std::unique_ptr<CloudRecordStore> inner)
    : _inner(std::move(inner))
{
}

FaultInjectingCloudStore::~FaultInjectingCloudStore() = default;

// A count of 0 turns the failure off and a negative one never runs out. The operation's delay and
// call count are left alone.
void FaultInjectingCloudStore::setFailure(Operation operation, Error error, int times)
{
    std::lock_guard<std::mutex> lock(_mutex);
    Fault& fault = _faults[static_cast<int>(operation)];
    fault.error = error;
    fault.times = times;
}

void FaultInjectingCloudStore::setDelay(Operation operation, std::chrono::milliseconds delay)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _faults[static_cast<int>(operation)].delay = delay;
}

void FaultInjectingCloudStore::clear()
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        for (Fault& fault : _faults) {
            fault.error = Error::none;
            fault.times = 0;
            fault.delay = std::chrono::milliseconds(0);
        }
        // A waiting call compares this counter with the value it saw at the start, so it wakes
        // even if a new delay is set right after the clear. The call counts survive.
        ++_clears;
    }
    _cleared.notify_all();
}

int FaultInjectingCloudStore::callCount(Operation operation) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _faults[static_cast<int>(operation)].calls;
}

std::string FaultInjectingCloudStore::configure(const std::string& text)
{
    // Entries are applied to this copy, so an error in a later entry returns before the live
    // faults are touched. Starting from the current faults keeps the settings the text does not
    // mention.
    Faults faults;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        faults = _faults;
    }
    size_t start = 0;
    while (start <= text.size()) {
        // Without a further comma this is the text's size, which puts start past the end and
        // finishes the loop after the last entry.
        const size_t comma = std::min(text.find(',', start), text.size());
        const std::string entry = trimmed(text.substr(start, comma - start));
        start = comma + 1;
        if (entry.empty())
            continue;
        const size_t equals = entry.find('=');
        const std::vector<int> operations =
            operationsNamed(equals == std::string::npos ? entry : trimmed(entry.substr(0, equals)));
        if (equals == std::string::npos || operations.empty())
            return "\"" + entry + "\": expected OPERATION=EFFECT with a known operation";
        const std::string effect = trimmed(entry.substr(equals + 1));
        if (effect.rfind("delay:", 0) == 0) {
            const auto milliseconds = wholeNumber(effect.substr(6), 0, longestDelayMilliseconds);
            if (!milliseconds)
                return "\"" + entry + "\": the delay is whole milliseconds, at most " +
                       std::to_string(longestDelayMilliseconds);
            // Delay and failure are independent: "*=networkUnavailable*2,saveZone=delay:500" makes
            // saveZone wait 500 ms on every call and fail the first two.
            for (int i : operations)
                faults[i].delay = std::chrono::milliseconds(*milliseconds);
            continue;
        }
        // Without a star, substr takes the whole effect as the error name and the failure has no
        // limit.
        const size_t star = effect.find('*');
        const auto error = errorNamed(effect.substr(0, star));
        const auto times =
            star == std::string::npos ? std::optional<long>(always) : wholeNumber(effect.substr(star + 1), 1, 1000000);
        if (!error || !times)
            return "\"" + entry + "\": expected an error name, optionally with *COUNT, or delay:MILLISECONDS";
        // With * as the operation, each one gets its own full count rather than sharing it.
        for (int i : operations) {
            faults[i].error = *error;
            faults[i].times = static_cast<int>(*times);
        }
    }
    std::lock_guard<std::mutex> lock(_mutex);
    for (int i = 0; i < operationCount; ++i) {
        // Calls may have been counted while the text was parsed without the lock, so the live
        // count is kept over the copied one.
        faults[i].calls = _faults[i].calls;
        _faults[i] = faults[i];
    }
    return "";
}

// The error is chosen and its count used up before the wait, so a clear during the delay shortens
// the wait but the call still returns the error it drew.
CloudRecordStore::Error FaultInjectingCloudStore::enter(Operation operation)
{
    Error error = Error::none;
    std::unique_lock<std::mutex> lock(_mutex);
    Fault& fault = _faults[static_cast<int>(operation)];
    ++fault.calls;
    const std::chrono::milliseconds delay = fault.delay;
    if (fault.times != 0 && fault.error != Error::none) {
        error = fault.error;
        // Only positive counts go down; always is -1 and stays there.
        if (fault.times > 0)
            --fault.times;
    }
    if (delay.count() > 0) {
        const int clears = _clears;
        // The wait releases the mutex, so other threads can change settings or make calls
        // meanwhile. The predicate guards against spurious wake-ups and skips the wait once the
        // store is abandoned.
        _cleared.wait_for(lock, delay, [&] { return _clears != clears || _abandoned; });
    }
    // After abandon every call that comes through here fails, whatever its fault says, and none
    // reaches the inner store.
    return _abandoned ? Error::networkUnavailable : error;
}

void FaultInjectingCloudStore::abandon()
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _abandoned = true;
    }
    // Waiters are woken before the inner store is told, and with the mutex released so they can
    // take it again.
    _cleared.notify_all();
    _inner->abandon();
}

CloudRecordStore::Error FaultInjectingCloudStore::fetchZone(const std::string& zoneName)
{
    const Error error = enter(Operation::fetchZone);
    return error != Error::none ? error : _inner->fetchZone(zoneName);
}

CloudRecordStore::Error FaultInjectingCloudStore::saveZone(const std::string& zoneName)
{
    const Error error = enter(Operation::saveZone);
    return error != Error::none ? error : _inner->saveZone(zoneName);
}

CloudRecordStore::Error FaultInjectingCloudStore::saveSubscription(const Subscription& subscription)
{
    const Error error = enter(Operation::saveSubscription);
    return error != Error::none ? error : _inner->saveSubscription(subscription);
}

CloudRecordStore::Error FaultInjectingCloudStore::fetchRecord(const std::string& zoneName,
                                                              const std::string& recordName, Record& record)
{
    const Error error = enter(Operation::fetchRecord);
    return error != Error::none ? error : _inner->fetchRecord(zoneName, recordName, record);
}

CloudRecordStore::Error FaultInjectingCloudStore::saveRecord(const std::string& zoneName, Record& record)
{
    const Error error = enter(Operation::saveRecord);
    return error != Error::none ? error : _inner->saveRecord(zoneName, record);
}

bool FaultInjectingCloudStore::takeForeignChange(const std::string& subscriptionId)
{
    // Passed straight on: this call is neither counted, delayed nor failed.
    return _inner->takeForeignChange(subscriptionId);
}
