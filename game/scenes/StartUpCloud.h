#pragma once

class CloudSyncManager;

// The cloud sync the start-up road asks for the save files and waits on: the application's,
// unless a test put another in its place (null brings the application's back).
CloudSyncManager& startUpCloud();
void setStartUpCloud(CloudSyncManager* sync);
