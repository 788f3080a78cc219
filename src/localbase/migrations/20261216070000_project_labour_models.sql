-- Labour model storage: one labour model document per project, saved whole (the last save wins).
-- Members who may see the project read it; members who may edit the project write it. Who saved is
-- the database's to record, not the client's to claim.

create table if not exists public.project_labour_models (
  project_id uuid primary key references public.projects (id) on delete cascade,
  model_json jsonb not null,
  updated_at timestamptz not null default now(),
  updated_by uuid references auth.users (id) on delete set null
);

create or replace function app_private.stamp_labour_model_author() returns trigger
language plpgsql
set search_path = ''
as $$
begin
  new.updated_by := auth.uid();
  return new;
end
$$;

create trigger project_labour_models_author before insert or update on public.project_labour_models
  for each row execute function app_private.stamp_labour_model_author();

alter table public.project_labour_models enable row level security;

create policy project_labour_models_select on public.project_labour_models for select
  using (public.can_access_project(project_id, 'view'));
create policy project_labour_models_insert on public.project_labour_models for insert
  with check (public.can_edit_project_feature(project_id, 'labour'));
create policy project_labour_models_update on public.project_labour_models for update
  using (public.can_edit_project_feature(project_id, 'labour'))
  with check (public.can_edit_project_feature(project_id, 'labour'));
create policy project_labour_models_delete on public.project_labour_models for delete
  using (public.can_edit_project_feature(project_id, 'labour'));

revoke all on public.project_labour_models from anon;
revoke truncate, references, trigger on public.project_labour_models from authenticated;

alter publication supabase_realtime add table public.project_labour_models;
