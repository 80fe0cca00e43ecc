#pragma once
#include "VXFile.h"

// An older player-format show (kv1, kv2, vxs), read and imported only: its
// five sections are located once and jumped to by Seek.
class CVextorFile : public CVXFile {
public:
    CVextorFile() = default;
    ~CVextorFile() = default;
    CVextorFile(CVextorFile const&) = delete;
    CVextorFile& operator=(CVextorFile const&) = delete;

    // Finds the first section of each tag under the root, which is then current.
    void InitShowNodes();
    // A missing section returns false and leaves the cursor.
    bool SeekParams() { return SeekNode(paramsNode); }
    bool SeekPatch() { return SeekNode(patchNode); }
    bool SeekScenes(bool programs) { return SeekNode(programs ? programsNode : scenesNode); }

    QDomElement paramsNode;
    QDomElement patchNode;
    QDomElement scenesNode;
    QDomElement programsNode;
    QDomElement groupsNode;

private:
    bool SeekNode(QDomElement const& node);
};
