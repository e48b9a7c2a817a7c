// The recent cards and the pushed cards.  Minimal form: the empty holder
// start-up makes twice; recording and going back come with the full one.
#pragma once

class CXCardHistory {
public:
    CXCardHistory() = default;
    CXCardHistory(const CXCardHistory &) = delete;
    CXCardHistory &operator=(const CXCardHistory &) = delete;
};
