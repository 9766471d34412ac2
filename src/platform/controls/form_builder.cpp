// SPDX-License-Identifier: GPL-3.0-or-later
#include "form_builder.h"

#include <algorithm>

namespace platform {

void applyTabOrder(std::vector<std::pair<int, QWidget *>> controls)
{
    // Dropped first, so that the focusable controls on either side are linked directly.
    std::erase_if(controls, [](const auto &c) { return c.second->focusPolicy() == Qt::NoFocus; });
    // Being stable, the sort keeps controls with equal tab indexes in the order they were given.
    std::stable_sort(controls.begin(), controls.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (size_t i = 1; i < controls.size(); ++i)
        QWidget::setTabOrder(controls[i - 1].second, controls[i].second);
}

} // namespace platform
