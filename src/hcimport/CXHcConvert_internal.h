// The state of one HyperCard conversion, shared by the files that make its
// stack, cards and groups (CXHcConvert.cpp) and its buttons and fields
// (CXHcConvert_parts.cpp).
#pragma once

#include "CXHcRecords.h"
#include "CXHcSound.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CXAudioClip;
class CXButton;
class CXCard;
class CXControl;
class CXField;
class CXGroup;
class CXHcImporter;
class CXImage;
class CXObject;
class CXStack;
struct CXHcbmap;

class CXHcConverter {
public:
    CXHcConverter(CXHcImporter &from, CXStack *to);
    void convert(const std::string &name);

private:
    // A part is found by the layer (card or background) that holds it and
    // its id there.
    struct PartKey {
        const CXHclayer *layer;
        int16_t partId;
        bool operator==(const PartKey &o) const { return layer == o.layer && partId == o.partId; }
    };
    struct PartKeyHash {
        size_t operator()(const PartKey &k) const {
            return std::hash<const void *>()(k.layer) ^ (std::hash<int>()(k.partId) << 1);
        }
    };

    uint32_t newId() {
        if (++nextId == 0) ++nextId;
        return nextId;
    }
    static void setScript(CXObject *object, const std::string &macScript);
    void attachTexts();
    std::vector<const CXHctext *> textsOf(const CXHclayer &layer, int16_t partId) const;
    CXImage *makeImage(CXHcbmap &bitmap);
    CXGroup *makeGroupShell(const CXHcbkgd &background);
    void fillGroup(CXGroup *group, const CXHcbkgd &background);
    CXCard *makeCard(const CXHccard &from, CXGroup *background);
    void makeResourceGroup(std::vector<CXHcbmap> &bitmaps, const char *name);
    static CXAudioClip *makeAudioClip(CXHcsnd &sound);

    // CXHcConvert_parts.cpp
    CXControl *makeControl(const CXHclayer &layer, const CXHcpart &part);
    CXField *makeField(const CXHclayer &layer, const CXHcpart &part);
    CXButton *makeButton(const CXHclayer &layer, const CXHcpart &part);
    void startPart(CXObject *control, const CXHcpart &part);
    void setPartFont(CXObject *object, const CXHcpart &part);
    void addFieldText(CXField *field, const CXHctext &text);

    CXHcImporter &importer;
    CXStack *stack;
    uint32_t nextId = 0;
    std::unordered_set<int32_t> stackIcons;
    std::unordered_map<PartKey, std::vector<const CXHctext *>, PartKeyHash> texts;
    // The image made for each picture id (null: taken by a background).
    std::unordered_map<uint32_t, CXImage *> pictures;
};
