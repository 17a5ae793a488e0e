// The game library; its folders follow the layout of the game code.
