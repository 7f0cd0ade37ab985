#pragma once

// Registers the bundle's font files, which the build has named "SFCompactText-Medium",
// "SFCompactText-Semibold" and "Meiryo-Bold", the family names the interface asks for. A missing
// or unreadable font file, or one under another name, is an installation error. Runs once; later
// calls do nothing.
void registerBundleFonts();
