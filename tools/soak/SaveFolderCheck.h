#pragma once

#include <string>
#include <vector>

// What the game left in a data folder after a run, read back with the game's own code: every
// JSON file (settings, the local save, the slot files) parses to an object, every slot file's
// signature holds and no slot was ever marked as edited, no file was set aside as unreadable,
// no temporary file of an atomic write is left, the scores' database (when there is one) opens
// and reads with the tables the game made, and the slot copies in the cloud store (when
// one is given and exists) parse and verify as the slot files do.
class SaveFolderCheck {
public:
    // One line per problem, naming the file; empty when everything reads.
    static std::vector<std::string> check(const std::string& dataDir, const std::string& cloudStorePath);

    // Writes a player into an empty data folder from a description: an object whose members
    // are file names and whose values are the documents; slot files are signed as the game
    // signs them. False with the reason in `error`.
    static bool seed(const std::string& dataDir, const std::string& descriptionPath, std::string& error);
};
