#pragma once

class QLabel;

// Lays a soft dark rim under a light text (a label and its letters), so that it stays readable
// where a bright part of a picture or a light blur lies behind it.
void addTextShadow(QLabel* label);
