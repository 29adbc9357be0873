// The kinds of the window animations: atFading only fades the image, atAero
// also shrinks (hiding) or grows (showing) it around its centre by one
// eighth of its size on each side over the whole animation.
#pragma once

enum TacAnimType { atFading = 0, atAero = 1 };
