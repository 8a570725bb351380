#pragma once

namespace zorps {

// A supply crate ("crates", and "fuses" while falling or pushed) as the quiet-world test sees it.
class TurnCrate {
public:
    virtual ~TurnCrate() = default;
    virtual bool is_physically_busy() const = 0;
};

}  // namespace zorps
