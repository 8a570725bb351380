#pragma once

namespace zorps {

// A mine ("mines", and "fuses" while arming or moving) as the quiet-world test sees it.
class TurnMine {
public:
    virtual ~TurnMine() = default;
    // Not exploded and still in the match.
    virtual bool is_live() const = 0;
    virtual bool is_armed() const = 0;
    virtual bool is_physically_busy() const = 0;
};

}  // namespace zorps
