#include "host/window/gl_api.h"

#include <SDL.h>

namespace host {

namespace {

template <typename Function>
bool Take(Function& function, const char* name, std::string& error) {
  function = reinterpret_cast<Function>(SDL_GL_GetProcAddress(name));
  if (!function) error = std::string("OpenGL has no ") + name;
  return function != nullptr;
}

}  // namespace

bool GlApi::Load(std::string& error) {
  return Take(GetString, "glGetString", error) && Take(GetError, "glGetError", error) &&
         Take(Viewport, "glViewport", error) && Take(ClearColor, "glClearColor", error) &&
         Take(Clear, "glClear", error) && Take(CreateShader, "glCreateShader", error) &&
         Take(ShaderSource, "glShaderSource", error) && Take(CompileShader, "glCompileShader", error) &&
         Take(GetShaderiv, "glGetShaderiv", error) && Take(GetShaderInfoLog, "glGetShaderInfoLog", error) &&
         Take(DeleteShader, "glDeleteShader", error) && Take(CreateProgram, "glCreateProgram", error) &&
         Take(AttachShader, "glAttachShader", error) && Take(LinkProgram, "glLinkProgram", error) &&
         Take(GetProgramiv, "glGetProgramiv", error) && Take(GetProgramInfoLog, "glGetProgramInfoLog", error) &&
         Take(DeleteProgram, "glDeleteProgram", error) && Take(UseProgram, "glUseProgram", error) &&
         Take(GetUniformLocation, "glGetUniformLocation", error) && Take(Uniform1i, "glUniform1i", error) &&
         Take(Uniform2f, "glUniform2f", error) && Take(GenTextures, "glGenTextures", error) &&
         Take(DeleteTextures, "glDeleteTextures", error) && Take(BindTexture, "glBindTexture", error) &&
         Take(ActiveTexture, "glActiveTexture", error) && Take(TexImage2D, "glTexImage2D", error) &&
         Take(TexSubImage2D, "glTexSubImage2D", error) && Take(TexParameteri, "glTexParameteri", error) &&
         Take(GenerateMipmap, "glGenerateMipmap", error) && Take(PixelStorei, "glPixelStorei", error) &&
         Take(GenVertexArrays, "glGenVertexArrays", error) &&
         Take(DeleteVertexArrays, "glDeleteVertexArrays", error) && Take(BindVertexArray, "glBindVertexArray", error) &&
         Take(DrawArrays, "glDrawArrays", error) && Take(ReadPixels, "glReadPixels", error);
}

}  // namespace host
