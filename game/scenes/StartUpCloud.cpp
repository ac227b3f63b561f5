/*
 * Hands out the application's cloud sync unless a replacement is set, which is kept as a plain
 * pointer and must outlive its use.
 */
#include "game/scenes/StartUpCloud.h"

#include "game/app/CloudSyncManager.h"

namespace {

CloudSyncManager*& cloudOverride()
{
    static CloudSyncManager* sync = nullptr;
    return sync;
}

} // namespace

CloudSyncManager& startUpCloud()
{
    return cloudOverride() != nullptr ? *cloudOverride() : CloudSyncManager::instance();
}

void setStartUpCloud(CloudSyncManager* sync)
{
    cloudOverride() = sync;
}
