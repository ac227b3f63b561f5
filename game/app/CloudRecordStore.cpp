/*
 * Turns a cloud store's error and operation codes into fixed text. Neither switch has a default
 * case, so a compiler that warns about unhandled enumerators points here when one is added; a
 * value matching no enumerator, such as Error cast from 5, leaves the switch and gives "unknown".
 */
#include "game/app/CloudRecordStore.h"

const char* CloudRecordStore::errorName(Error error)
{
    switch (error) {
    case Error::notReady:
        return "notReady";
    case Error::none:
        return "none";
    case Error::networkUnavailable:
        return "networkUnavailable";
    case Error::serviceUnavailable:
        return "serviceUnavailable";
    case Error::unknownItem:
        return "unknownItem";
    case Error::serverRecordChanged:
        return "serverRecordChanged";
    case Error::zoneNotFound:
        return "zoneNotFound";
    }
    return "unknown";
}

const char* CloudRecordStore::operationName(Operation operation)
{
    switch (operation) {
    case Operation::fetchZone:
        return "fetchZone";
    case Operation::saveZone:
        return "saveZone";
    case Operation::saveSubscription:
        return "saveSubscription";
    case Operation::fetchRecord:
        return "fetchRecord";
    case Operation::saveRecord:
        return "saveRecord";
    }
    return "unknown";
}
