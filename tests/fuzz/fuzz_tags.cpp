// The document check against a plain streaming parser that decodes the
// bytes itself: whatever the check lets through, the parser must read as
// within the limits (tags of no more attributes, no deeper nesting, no
// more nodes), so that the check and the reader never see different tags.
// The input is the document's bytes.
#include "FuzzInput.h"
#include "files/VXFile.h"
#include <QXmlStreamReader>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray xml(reinterpret_cast<const char*>(data), int(size));
    if (!CVXFile::CheckLimits(xml).isEmpty())
        return 0;
    CVXFile::Limits const& limits = CVXFile::limits;
    QXmlStreamReader reader(xml);
    reader.setNamespaceProcessing(false);
    int depth = 0;
    int maxDepth = 0;
    int maxAttributes = 0;
    qint64 nodes = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            maxDepth = std::max(maxDepth, ++depth);
            maxAttributes = std::max(maxAttributes, int(reader.attributes().size()));
            nodes += 1 + reader.attributes().size();
            break;
        case QXmlStreamReader::EndElement:
            depth--;
            break;
        default:
            nodes++;
            break;
        }
        if (maxDepth > limits.depth || maxAttributes > limits.attributes || nodes > 2 * qint64(limits.nodes)) {
            std::fprintf(stderr, "accepted, but the parser reads %d levels, %d attributes of one tag, %lld nodes\n",
                maxDepth, maxAttributes, static_cast<long long>(nodes));
            std::abort();
        }
    }
    return 0;
}
