#pragma once
// Installs the real message boxes as the prompt handler.
void InstallMessageBoxPrompts();
