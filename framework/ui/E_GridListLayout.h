#pragma once
// The appearance dialog "Ustawienia wyglądu przeglądarki": a frame's colours,
// font, lines, graphics and row numbers, with a live sample grid.

class TGridListLayout;

// Loads the dialog from Layout, shows it modally and on OK writes Layout back.
bool EditGridListLayout(TGridListLayout *Layout);
