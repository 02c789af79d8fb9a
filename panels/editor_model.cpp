// Placeholder until the editor's text model is built.
