/*
 * Locates the five sections under the root once, then moves the cursor onto a stored section, or
 * leaves it in place when that section is missing.
 */
#include "VextorFile.h"

void CVextorFile::InitShowNodes()
{
    QDomElement* const nodes[] = {&paramsNode, &patchNode, &scenesNode, &programsNode, &groupsNode};
    char const* const tags[] = {"VXParams", "VXPatch", "VXScenes", "VXPrograms", "VXGroups"};
    for (int i = 0; i < 5; i++)
        *nodes[i] = root.firstChildElement(tags[i]);
    curElement = root;
}

bool CVextorFile::SeekNode(QDomElement const& node)
{
    if (node.isNull())
        return false;
    curElement = node;
    return true;
}
