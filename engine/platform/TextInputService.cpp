/*
 * Keeps one replaceable pointer to the text input service; while it is null, getInstance answers
 * with a GL view service built once.
 */
#include "engine/platform/TextInputService.h"

#include "engine/platform/GLViewTextInputService.h"

namespace engine {

namespace {

TextInputService* g_service = nullptr;

}  // namespace

TextInputService* TextInputService::getInstance()
{
    static GLViewTextInputService glViewService;
    return g_service != nullptr ? g_service : &glViewService;
}

void TextInputService::setInstance(TextInputService* service)
{
    g_service = service;
}

}  // namespace engine
