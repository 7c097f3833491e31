// The per-heading tables and the player's view rotation taken from them.
#pragma once

// Fills the ten per-heading tables of angleTables.
void fillAngleTables();

// Sets the player's view rotation (r00, r01, r10, r11) for player.heading
// from the filled tables; every change of the heading goes through here.
void setViewFromHeading();
