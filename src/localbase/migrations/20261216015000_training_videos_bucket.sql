-- The guided training videos: a private bucket whose objects every signed-in user may read (and so
-- sign links to). Only the service role puts videos there.
insert into storage.buckets (id, name, public)
values ('training-videos', 'training-videos', false)
on conflict (id) do nothing;

create policy "Signed-in users read training videos"
  on storage.objects for select to authenticated
  using (bucket_id = 'training-videos');
